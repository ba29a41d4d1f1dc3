object ScrollForm: TScrollForm
  Left = 0
  Top = 0
  Caption = 'ScrollForm'
  ClientHeight = 260
  ClientWidth = 360
  Color = clBtnFace
  Font.Height = -12
  Font.Name = 'DejaVu Sans'
  object Scroller: TScrollBox
    Left = 10
    Top = 10
    Width = 200
    Height = 150
    object Inside: TButton
      Left = 10
      Top = 10
      Width = 75
      Height = 25
      Caption = 'Inside'
    end
    object Strip: TPanel
      Left = 0
      Top = 0
      Width = 196
      Height = 30
      Align = alBottom
    end
  end
end
