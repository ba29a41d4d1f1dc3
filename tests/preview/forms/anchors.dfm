object AnchorForm: TAnchorForm
  Left = 0
  Top = 0
  Caption = 'AnchorForm'
  ClientHeight = 250
  ClientWidth = 400
  Color = clBtnFace
  Font.Height = -12
  Font.Name = 'DejaVu Sans'
  object Holder: TPanel
    Left = 0
    Top = 0
    Width = 300
    Height = 200
    Align = alClient
    object Stretched: TButton
      Left = 10
      Top = 10
      Width = 280
      Height = 25
      Anchors = [akLeft, akTop, akRight]
      Caption = 'Stretched'
    end
    object Corner: TButton
      Left = 215
      Top = 165
      Width = 75
      Height = 25
      Anchors = [akRight, akBottom]
      Caption = 'Corner'
    end
    object Tall: TPanel
      Left = 10
      Top = 50
      Width = 100
      Height = 100
      Anchors = [akLeft, akTop, akBottom]
    end
    object Fixed: TButton
      Left = 120
      Top = 50
      Width = 75
      Height = 25
      Caption = 'Fixed'
    end
  end
end
