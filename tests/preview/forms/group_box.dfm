object GroupForm: TGroupForm
  Left = 0
  Top = 0
  Caption = 'GroupForm'
  ClientHeight = 260
  ClientWidth = 360
  Color = clBtnFace
  Font.Height = -12
  Font.Name = 'DejaVu Sans'
  object Group: TGroupBox
    Left = 10
    Top = 10
    Width = 200
    Height = 150
    Caption = 'Group'
    object GroupButton: TButton
      Left = 10
      Top = 20
      Width = 75
      Height = 25
      Caption = 'In'
    end
    object GroupStrip: TPanel
      Left = 2
      Top = 100
      Width = 196
      Height = 30
      Align = alBottom
    end
  end
end
