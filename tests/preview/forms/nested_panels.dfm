object NestedForm: TNestedForm
  Left = 0
  Top = 0
  Caption = 'NestedForm'
  ClientHeight = 260
  ClientWidth = 360
  Color = clBtnFace
  Font.Height = -12
  Font.Name = 'DejaVu Sans'
  object Outer: TPanel
    Left = 0
    Top = 0
    Width = 360
    Height = 260
    Align = alClient
    BevelInner = bvLowered
    BorderWidth = 4
    object Strip: TPanel
      Left = 6
      Top = 6
      Width = 348
      Height = 30
      Align = alTop
      BevelOuter = bvNone
    end
    object Side: TPanel
      Left = 6
      Top = 36
      Width = 100
      Height = 218
      Align = alLeft
      object SideButton: TButton
        Left = 10
        Top = 12
        Width = 75
        Height = 25
        Caption = 'Go'
      end
    end
    object Body: TPanel
      Left = 106
      Top = 36
      Width = 248
      Height = 218
      Align = alClient
      object BodyInner: TPanel
        Left = 20
        Top = 30
        Width = 100
        Height = 50
      end
    end
  end
end
